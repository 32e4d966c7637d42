// The message catalogue behind Message: the system's own (GNU gettext) on the desktop and in
// the runner, the page's own reading of the same compiled catalogues in the browser.
#ifndef ZZ_PLATFORM_CATALOGUE_H
#define ZZ_PLATFORM_CATALOGUE_H

#include <string>

namespace zz {

// Makes `language` ("fr", "de_DE.UTF-8", "pt:es"; "" for English) the one looked up, from
// <locale_dir>/<language>/LC_MESSAGES/zigzaggo.mo.
void BindCatalogue(const std::string& language, const std::string& locale_dir);
// The UTF-8 translation of key (the context, a byte 4, the English); false when there is none.
bool CatalogueText(const std::string& key, std::string& translation);

}  // namespace zz

#endif  // ZZ_PLATFORM_CATALOGUE_H
