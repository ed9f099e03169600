#include "tools/picture_show.h"

#include <iostream>

namespace kazoot::picture {

// The terminal host is not part of the build yet: say so.
int showPicture(const CellGrid&) {
    std::cerr << "kazoot-image: show needs the game's terminal host, which this build lacks\n";
    return 1;
}

}  // namespace kazoot::picture
