#pragma once
// The toolkit's own texts (the standard buttons, the input box, the file dialog) in Japanese,
// as the rest of the program speaks.

class QCoreApplication;

namespace program {

// Makes Japanese the default locale and installs Qt's Japanese translations where they are
// installed; false when none were found.
bool LoadJapaneseTexts(QCoreApplication& app);

}  // namespace program
