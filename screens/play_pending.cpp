/*
 * Defines the one extras record, zero at start through static storage.
 */
#include "screens/play_pending.h"

ExtrasStateRecord ExtrasState;
