// Template scans: each reads one client code template, takes the repeated
// parts out as template pieces for the emitters, drops example parts, and in
// mode "NEW" writes the rest as the working copy that the edit engine starts
// from.
#pragma once

#include <string>

#include "design/generator/engine/context.h"

namespace generator {

// Each returns an empty text on success, else the reason. Only the exact mode
// "NEW" writes a working copy.
std::string ScanTemplateBFRM(GeneratorContext& ctx, const std::string& mode);
std::string ScanTemplateSBFRM(GeneratorContext& ctx, const std::string& mode);
std::string ScanTemplateExtFRM(GeneratorContext& ctx, const std::string& mode);
std::string ScanTemplateCBAS(GeneratorContext& ctx, const std::string& mode);
std::string ScanTemplateOBAS(GeneratorContext& ctx, const std::string& mode);
std::string ScanTemplateDCLS(GeneratorContext& ctx, const std::string& mode);
std::string ScanTemplateSDCLS(GeneratorContext& ctx, const std::string& mode);
// The read-server and write-server templates of the request's server
// environment ("MT" + code + "R."/"W." + "COB", or "C" for NTX12) in the
// template root; the working copies "MTABRSRV.SRV" and "MTABWSRV.SRV" go to the
// server source folder.
std::string ScanTemplateRSRV(GeneratorContext& ctx, const std::string& mode);
std::string ScanTemplateWSRV(GeneratorContext& ctx, const std::string& mode);
// The read server of NTX12, whose blocks have the sub-blocks B1 and B2 too.
std::string ScanTemplateNTX12RSRV(GeneratorContext& ctx, const std::string& mode);
// The write server of NTX12, whose save block has six sub-blocks.
std::string ScanTemplateNTX12WSRV(GeneratorContext& ctx, const std::string& mode);

}  // namespace generator
