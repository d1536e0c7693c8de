#pragma once
// The shared text and number routines the main window offers every window.
#include "core/routines/CashDrawer.h"
#include "core/routines/FileList.h"
#include "core/routines/MoneyWords.h"
#include "core/routines/NextCode.h"
#include "core/routines/Pinyin.h"
#include "core/routines/TextChecks.h"
