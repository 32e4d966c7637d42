// The version the title window shows and the program reports; the build reads its number here.
#ifndef ZZ_APP_VERSION_H
#define ZZ_APP_VERSION_H

namespace zz {

constexpr char kVersionText[] = "1.31";

}  // namespace zz

#endif  // ZZ_APP_VERSION_H
