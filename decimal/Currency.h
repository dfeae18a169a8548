#pragma once

// The decimal and currency edit controls in one include.
#include "CurrencyEdit.h"
#include "DecimalEdit.h"
#include "ZolEdit.h"
