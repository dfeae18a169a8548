#include <QApplication>
#include <cstdlib>

#include "MainFrm.h"
#include "QtPrompt.h"

int main(int argc, char** argv) {
    // psqlODBC takes its client encoding from the locale; the databases speak UTF-8.
    if (!std::getenv("PGCLIENTENCODING")) {
        setenv("PGCLIENTENCODING", "UTF8", 1);
    }
    QApplication app(argc, argv);
    platdoc::SetPrompt(std::make_unique<platdoc::QtPrompt>());
    platdoc::TFormMain mainForm;
    mainForm.showMaximized();
    return app.exec();
}
