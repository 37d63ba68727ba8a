#include "vrt/VrtRpcInterface.h"

namespace vrt {

const plat::rpc::SyntaxId& Interface()
{
    static const plat::rpc::SyntaxId id { *plat::rpc::Uuid::Parse("5fc39280-4f9a-11d1-ad4f-08002be729d4"), 1, 0 };
    return id;
}

} // namespace vrt
