// Moved to common/ so that the patch model may build tables too; this path
// stays for code written against it.
#pragma once
#include "common/monotone_cubic.h"
