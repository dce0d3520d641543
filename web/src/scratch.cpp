// The scratch buffer and its entry points.
#include "scratch.h"

#include <emscripten.h>

namespace web
{
std::vector<uint8_t>& Scratch()
{
    static std::vector<uint8_t> bytes;
    return bytes;
}

const char* AnswerText(const std::string& text)
{
    std::vector<uint8_t>& bytes = Scratch();
    bytes.assign(text.begin(), text.end());
    bytes.push_back(0);
    return reinterpret_cast<const char*>(bytes.data());
}
}  // namespace web

// Room for `size` bytes; the address stays valid until the next call into the module
// that answers through the scratch buffer.
extern "C" EMSCRIPTEN_KEEPALIVE uint8_t* hux_scratch(uint32_t size)
{
    web::Scratch().assign(size, 0);
    return web::Scratch().data();
}
