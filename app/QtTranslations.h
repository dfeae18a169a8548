#pragma once

namespace platdoc {

// Qt's own texts (standard buttons, file dialogs, edit menus) in Russian, from the toolkit's
// translations (qtbase_ru). False when they are not installed; the program then runs with
// Qt's English texts.
bool InstallQtRussianTranslations();

}  // namespace platdoc
