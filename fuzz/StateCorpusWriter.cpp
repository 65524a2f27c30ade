// Writes the state fuzzer's seed corpus: the valid default block and the table of hostile blocks.
// Usage: StateCorpusWriter <folder>   (the committed seeds live in fuzz/corpus)

#include "StateBlocks.h"

#include <fstream>
#include <iostream>

using namespace corvantis;

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: StateCorpusWriter <folder>\n";
        return 1;
    }

    using namespace stateblocks;
    auto blocks = hostileBlocks (defaultStateText());
    blocks.push_back ({ "valid-default", makeBlock (defaultStateText()) });
    blocks.push_back ({ "valid-custom", makeBlock (withAttribute (withParameterValue (withParameterValue (defaultStateText(), "dk", "12.5"), "algoa", "10.0"), "<preset", "sizeX", "500")) });

    for (const auto& block : blocks)
    {
        std::ofstream out (std::string (argv[1]) + "/" + block.name, std::ios::binary);
        out.write (block.bytes.data(), static_cast<std::streamsize> (block.bytes.size()));
        if (! out)
        {
            std::cerr << "cannot write " << block.name << "\n";
            return 1;
        }
    }

    std::cout << "wrote " << blocks.size() << " seed files\n";
    return 0;
}
