// LOAD "" typed on the Spectrum's keyboard once the ROM has started, as a
// user would: the keys go into the deck, which every port read applies.
#ifndef TAMBERLIN_MACHINE_LOAD_TYPING_H
#define TAMBERLIN_MACHINE_LOAD_TYPING_H

#include "machine/tape/tape_deck.h"

namespace tmb {

// Once per frame until the typing is done; then the tape starts.
void typeLoadQuote(TapeDeck& d);

// No key typed.
void releaseTypedKeys(TapeDeck& d);

// The keys typed now pressed in the half-rows the key table is built from.
void pressTypedKeys(uint8_t rows[8]);

}  // namespace tmb

#endif  // TAMBERLIN_MACHINE_LOAD_TYPING_H
