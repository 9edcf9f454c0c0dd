#pragma once

// What a fuzz target may add to the set-up every target shares (fuzzhost.cpp): it
// runs once, before the first input. Targets that need nothing leave it out.
void KvFuzzSetUp();
