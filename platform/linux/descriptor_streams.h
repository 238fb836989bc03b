// What the Linux stream layer offers beyond streams.h.
#ifndef VARURORU_DESCRIPTOR_STREAMS_H
#define VARURORU_DESCRIPTOR_STREAMS_H

#include "streams.h"

namespace io {

// A stream over a descriptor opened elsewhere, as the tests make them:
// a slot of the file stream pool, which io::close gives back together
// with the descriptor. nullptr when every slot is taken.
Stream* streamOverDescriptor(int descriptor);

}  // namespace io

#endif
