#pragma once

#include <QString>

class QWidget;

namespace platdoc {

// The file dialogs of the two buttons ("Сохранить документ как...", "Открыть документ...").
QString AskSaveDocumentName(QWidget* parent);
QString AskOpenDocumentName(QWidget* parent);

}  // namespace platdoc
