#pragma once

// The pointer: the hourglass while work runs, the default otherwise.
void LIB_SetBusyPointer(bool busy);
