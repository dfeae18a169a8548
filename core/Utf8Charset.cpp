#include "Utf8Charset.h"

#include <langinfo.h>

#include <clocale>
#include <cstdlib>
#include <cstring>

namespace platdoc {

void UseUtf8Charset() {
    std::setlocale(LC_ALL, "");
    const char* codeset = nl_langinfo(CODESET);
    if (codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0)) {
        return;
    }
    // In the environment too, so that Qt's own setlocale at start and child programs agree.
    if (std::setlocale(LC_CTYPE, "C.UTF-8")) {
        setenv("LC_CTYPE", "C.UTF-8", 1);
        if (const char* all = std::getenv("LC_ALL"); all && *all) {
            // LC_ALL would override LC_CTYPE again: its other parts stay in the single ones.
            const char* categories[] = {"LC_NUMERIC", "LC_TIME", "LC_COLLATE", "LC_MONETARY",
                                        "LC_MESSAGES"};
            for (const char* category : categories) {
                setenv(category, all, 1);
            }
            unsetenv("LC_ALL");
        }
    }
}

}  // namespace platdoc
