#include "DocGenMessages.h"
