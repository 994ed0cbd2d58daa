// The eight entry points. Each reports its outcome in the status word of its second record and returns 0, unless said
// otherwise. No exception leaves them.
//
// Load comes before every other call, and Unload after. Open, Close, Write, searches and configuration updates wait
// until the database worker has tried to open the database, so the host starts the worker no later than it calls those.
#pragma once

#include <cstdint>

#include "host/host_abi.h"

#pragma GCC visibility push(default)
extern "C" {

// Keeps the callback, loads the configuration and starts the webhook threads.
std::int32_t Load(const quillon::LoadRequest* request, quillon::PluginDescriptor* descriptor);

// Describes the module to the host, applies the stored cases and evaluates the source groups. Any thread, but not from
// inside the callback.
std::int32_t Open(const void* request, quillon::ControlCallState* state);

// The first call becomes the pump and returns at Close, leaving its status alone. Later calls each answer one search on
// their own thread. Returns -1 when the direction flag is clear.
std::int32_t Read(const quillon::DataRequest* request, quillon::DataCallState* state);

// Queues an alarm document. Any thread, also from inside the callback.
std::int32_t Write(const quillon::DataRequest* request, quillon::DataCallState* state);

// Becomes the database worker until Close, or queues a configuration update or the system document. Any thread.
std::int32_t IOCTL(const quillon::IoctlRequest* request, quillon::ControlCallState* state);

// Not supported.
std::int32_t Seek(const void* request, quillon::PlainCallState* state);

// Returns when every change that the host has been told of is committed. Any thread, but not from inside the callback.
std::int32_t Close(const void* request, quillon::PlainCallState* state);

// Ends the plug-in's own threads and frees everything. Load may follow again.
std::int32_t Unload(const void* request, quillon::PlainCallState* state);
}
#pragma GCC visibility pop
