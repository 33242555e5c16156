#pragma once
// Resource ids of the skin tests.
#define IDD_SKIN_SAMPLE 310
