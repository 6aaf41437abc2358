#pragma once
// Shared between the configuration store's files.

#include <sys/socket.h>
