// The program's one connection, built when the library loads.
#include "quorsocketcomm.h"

extern "C" {
quorSocket _mySocket;
}
