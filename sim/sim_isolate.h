// Cutting an element off from its input events and reconnecting it: a pin
// whose sensitive flag is clear no longer schedules the element's
// evaluation when its net changes.
#pragma once

// Clears the sensitive flag of every pin of the element (outputs and inputs).
void isolate(int el);
// Sets it again.
void un_isolate(int el);
