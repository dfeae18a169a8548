#pragma once

#include <QtGlobal>
#include <cstdlib>

namespace platdoc::test {

// The tests' dates ("05/01/2001"), amounts and messages are written for the C locale, not for the
// developer's session (LANG=ru_RU.UTF-8 reads dates as "05.01.2001"). A run that names a locale
// with LC_ALL keeps it: the runs registered to check a Russian session do. Called first in main,
// before the locale is read.
inline void UseTheTestsLocale() {
    if (qEnvironmentVariableIsEmpty("LC_ALL")) {
        setenv("LC_ALL", "C.UTF-8", 1);
        unsetenv("LANGUAGE");
    }
}

}  // namespace platdoc::test
