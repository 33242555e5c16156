#include <gtest/gtest.h>

#include "quormathbase.h"
