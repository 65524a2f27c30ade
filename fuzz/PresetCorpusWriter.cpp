// Writes the preset fuzzer's seed corpus: valid presets and the table of hostile preset files.
// Usage: PresetCorpusWriter <folder>   (the committed seeds live in fuzz/preset-corpus)

#include "PresetTexts.h"

#include <fstream>
#include <iostream>

using namespace corvantis;

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: PresetCorpusWriter <folder>\n";
        return 1;
    }

    using namespace presettexts;
    auto texts = hostilePresets();
    // A leading tab (an odd first byte) turns MIX LOCK on in the fuzzer; the text stays valid.
    for (auto& text : texts)
        if (text.name == "long-row")
            text.bytes = "\t" + text.bytes;
    texts.push_back ({ "valid-default", defaultPresetText });
    texts.push_back ({ "valid-default-lock-on", "\t" + defaultPresetText });
    texts.push_back ({ "wrapped-preset-row", replaced (defaultPresetText, "</CorvantisIdentifier2>",
                                                      "  <preset name=\"Default\" subdir=\"Factory\" changed=\"1\" sizeX=\"600\"\r\n"
                                                      "          sizeY=\"775\"/>\r\n</CorvantisIdentifier2>") });
    texts.push_back ({ "infinity-in-dk", withValue ("dk", "1e39") });
    texts.push_back ({ "text-in-dk", withValue ("dk", "abc") });
    texts.push_back ({ "self-closing-root", "<CorvantisIdentifier2/>" });

    for (const auto& text : texts)
    {
        std::ofstream out (std::string (argv[1]) + "/" + text.name, std::ios::binary);
        out.write (text.bytes.data(), static_cast<std::streamsize> (text.bytes.size()));
        if (! out)
        {
            std::cerr << "cannot write " << text.name << "\n";
            return 1;
        }
    }

    std::cout << "wrote " << texts.size() << " seed files\n";
    return 0;
}
