#pragma once

// Exact decimals, decimal texts, amounts in words and money forms in one include.
#include "Decimal.h"
#include "DecimalText.h"
#include "MoneyFormat.h"
#include "MoneyWords.h"
