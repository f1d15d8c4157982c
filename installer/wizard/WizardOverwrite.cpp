// Which embedded databases the chosen target holds already.
#include "installer/services/TGeneralMod.h"
#include "installer/services/TextHelpers.h"
#include "installer/wizard/MainDbInstallForm.h"
#include "scene/shapes/TvgText.h"

namespace installer {

// Pads day and month to two digits and the year to four, giving DD.MM.YYYY. Day 5, month 3, year
// 987 gives "05.03.0987"; longer values are kept whole.
platform::UnicodeString FormatDatabaseDate(const TDatabaseDate& date) {
  auto two = [](int value) {
    platform::UnicodeString text = IntToStr(value);
    return text.size() < 2 ? u"0" + text : text;
  };
  platform::UnicodeString year = IntToStr(date.year);
  while (year.size() < 4) year = u"0" + year;
  return two(date.day) + u"." + two(date.month) + u"." + year;
}

// Returns true only when the chosen target holds none of the embedded databases. Each label pair
// shows one existing database, and pairs beyond the count are hidden.
bool TFormMainDbInstall::CheckOverwrite() {
  const TDatabaseAndTargetDatePairVec pairs = engine->GetExistingDatabases(ChosenTarget().folder);
  const size_t n = pairs.size();
  const size_t labelPairs = overwriteLabels.size();
  Part<scene::TvgText>(u"TextVerifyPathHeader")->SetText(GeneralMod->TextById(n < 2 ? 237 : 238));
  Part<scene::TvgText>(u"TextVerifyPathFoota")->SetText(GeneralMod->TextById(n < 2 ? 240 : 241));
  for (size_t i = 0; i < labelPairs; ++i) {
    auto [name, dates] = overwriteLabels[i];
    if (i >= n) {
      name->SetVisible(false);
      dates->SetVisible(false);
      continue;
    }
    const auto& [record, installed] = pairs[i];
    // Only types 0 to 3 show the database name; the other types leave the name empty.
    name->SetText(record.type >= 0 && record.type <= 3 ? record.baza : platform::UnicodeString());
    platform::UnicodeString text =
        FormatText(GeneralMod->TextById(239), { FormatDatabaseDate(record.mdate), FormatDatabaseDate(installed) });
    // Turns each literal backslash-n in the text into a line break. The search restarts at the
    // replaced position, which now holds a single newline, so it moves forward each time.
    for (size_t at = text.find(u"\\n"); at != platform::UnicodeString::npos; at = text.find(u"\\n", at))
      text.replace(at, 2, u"\n");
    dates->SetText(text);
    name->SetVisible(true);
    dates->SetVisible(true);
  }
  // On overflow, the last pair shows a count instead of a database. With 7 databases and 5 pairs,
  // the first four are listed and the last shows 7-5+1 = 3, covering entries 5 to 7.
  if (n > labelPairs) {
    auto [name, dates] = overwriteLabels.back();
    name->SetText(FormatText(GeneralMod->TextById(225), { IntToStr(int64_t(n - labelPairs + 1)) }));
    name->SetVisible(true);
    dates->SetVisible(false);
  }
  return n == 0;
}

}  // namespace installer
