#include "WebLabel.h"

#include "BrowserLaunch.h"

namespace platdoc {

TWebLabel::TWebLabel(QWidget* parent) : THotLabel(parent) {}

void TWebLabel::Click() {
    THotLabel::Click();
    QString file;
    QString directory;
    if (FindBrowser(&file, &directory)) {
        RunProgram(file, FURL, directory);  // a failed start is not reported, as before
    }
}

}  // namespace platdoc
