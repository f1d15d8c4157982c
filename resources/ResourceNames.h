#pragma once

namespace installer::resource_names {

// Resources the installer carries; names match without regard to case.
inline constexpr char16_t kTextTable[] = u"TxtTransl";
inline constexpr char16_t kArchiveLibrary[] = u"LIB7Z";
// Database pairs are "DB%02dINI" and "DB%02dFULL"; this build carries pair 1.
inline constexpr char16_t kFirstDatabaseIni[] = u"DB01INI";
inline constexpr char16_t kFirstDatabaseArchive[] = u"DB01FULL";

// The licence texts (RTF) by language.
inline constexpr char16_t kLicencePolish[] = u"LICPL";
inline constexpr char16_t kLicenceEnglish[] = u"LICEN";
inline constexpr char16_t kLicenceRussian[] = u"LICRU";
inline constexpr char16_t kLicenceHungarian[] = u"LICHU";

// Pictures (PNG), drawn at build time from the scenes in pictures/.
inline constexpr char16_t kPictureLogo[] = u"PICLOGO";              // 220x48, for the dark top bar
inline constexpr char16_t kPictureLogoLight[] = u"PICLOGOLIGHT";    // 220x48, for light pages
inline constexpr char16_t kPictureEmblem[] = u"PICEMBLEM";          // 150x150, the welcome page
inline constexpr char16_t kPictureWindowIcon[] = u"PICWINDOWICON";  // 64x64
inline constexpr char16_t kPictureClose[] = u"PICCLOSE";            // 28x28, top bar
inline constexpr char16_t kPictureMinimise[] = u"PICMINIMIZE";      // 28x28, top bar
inline constexpr char16_t kPictureQuestion[] = u"PICQUESTION";      // 48x48
inline constexpr char16_t kPictureWarning[] = u"PICWARNING";        // 48x48
inline constexpr const char16_t* kPictureSlides[] = { u"PICSLIDE1", u"PICSLIDE2", u"PICSLIDE3",  // 596x214
                                                      u"PICSLIDE4", u"PICSLIDE5", u"PICSLIDE6" };
inline constexpr char16_t kPictureFinal[] = u"PICFINAL";  // 300x220
inline constexpr char16_t kPictureDisk[] = u"PICDISK";    // 20x20
inline constexpr char16_t kPicturePrint[] = u"PICPRINT";  // 28x28

}  // namespace installer::resource_names
