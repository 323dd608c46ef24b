#include "assets/Version.h"

// The record has a C name so that the build can make every executable that links zolvek_assets keep
// it (the linker's --undefined), whether or not its code reads it; `used` keeps the compiler from
// dropping it.
extern "C" const zolvek::assets::VersionRecord zolvek_version_record;
[[gnu::used, gnu::section(".zolvek.version")]] constinit const zolvek::assets::VersionRecord zolvek_version_record{
    "ZOLVEK", "1.00", "1.00", zolvek::assets::kLanguageUsEnglish, "Zolvek1"};

namespace zolvek::assets {

const VersionRecord& versionRecord() { return zolvek_version_record; }

}  // namespace zolvek::assets
