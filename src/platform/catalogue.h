// The message catalogue behind Message: the game's own reading of the compiled catalogues, the
// same on the desktop, in the runner and in the page, whatever locales the system has.
#ifndef ZZ_PLATFORM_CATALOGUE_H
#define ZZ_PLATFORM_CATALOGUE_H

#include <string>

namespace zz {

// Makes `language` the one looked up, from <locale_dir>/<language>/LC_MESSAGES/zigzaggo.mo.
// It may be a list in the order of preference ("xx:de:fr"): the first language of it with a
// catalogue, each tried as given and then shorter ("fr_FR.UTF-8@euro", "fr_FR", "fr"). English
// ("", "en", "en_GB", "C", "POSIX") met first, no catalogue found, or a catalogue file that is
// damaged all give English.
void BindCatalogue(const std::string& language, const std::string& locale_dir);
// Whether BindCatalogue would give the game words for `language`: English met first in the list,
// or a catalogue found for one of its languages before it.
bool CatalogueKnown(const std::string& language, const std::string& locale_dir);
// The UTF-8 translation of key (the context, a byte 4, the English); false when there is none.
bool CatalogueText(const std::string& key, std::string& translation);

}  // namespace zz

#endif  // ZZ_PLATFORM_CATALOGUE_H
