// Classifying one nodelist line by the keywords in its first nine bytes, keeping
// the current zone, net and node, appending its row, counting it by kind and
// updating the screen.
#pragma once

namespace tabulon {

struct Session;

void DispatchLine(Session& session);

}  // namespace tabulon
