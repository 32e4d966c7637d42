#include "platform/catalogue.h"

#include <libintl.h>

#include <clocale>
#include <cstdlib>

#include "platform/messages.h"

namespace zz {

void BindCatalogue(const std::string& language, const std::string& locale_dir) {
  if (language.empty()) {
    std::setlocale(LC_MESSAGES, "C");
    return;
  }
  // The C library looks the catalogues up by LANGUAGE, which it honours under any locale but
  // "C"; C.UTF-8 is always there, so the game speaks the language whether or not the system has
  // that locale installed.
  ::setenv("LANGUAGE", language.c_str(), 1);
  if (std::setlocale(LC_MESSAGES, "C.UTF-8") == nullptr) std::setlocale(LC_MESSAGES, "");
  ::bindtextdomain(kMessageDomain, locale_dir.c_str());
  ::bind_textdomain_codeset(kMessageDomain, "UTF-8");
}

bool CatalogueText(const std::string& key, std::string& translation) {
  const char* found = ::dgettext(kMessageDomain, key.c_str());
  if (found == key.c_str() || key == found) return false;
  translation = found;
  return true;
}

}  // namespace zz
