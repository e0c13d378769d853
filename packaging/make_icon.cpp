// Writes the program's icon as PNG files for the desktop, drawn by the same
// code the window's icon is (picture/icon.h):
//   vev_make_icon SIZE FILE [SIZE FILE...]
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>

#include "output/snapshot.h"
#include "picture/icon.h"

int main(int argc, char* argv[])
{
    if (argc < 3 || argc % 2 == 0) {
        std::cerr << "usage: vev_make_icon SIZE FILE [SIZE FILE...]\n";
        return 2;
    }
    try {
        for (int i = 1; i + 1 < argc; i += 2) {
            const int size = std::stoi(argv[i]);
            if (size < 1 || size > 1024) throw std::runtime_error(std::string("size out of range: ") + argv[i]);
            vev::writeRgbaPng(argv[i + 1], vev::drawIcon(size));
        }
    } catch (const std::exception& error) {
        std::cerr << "vev_make_icon: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
