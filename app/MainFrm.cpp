#include "MainFrm.h"

namespace platdoc {

TFormMain::TFormMain(QWidget* parent) : QMainWindow(parent) {
    setWindowTitle(QStringLiteral("Документы первичные"));
}

}  // namespace platdoc
