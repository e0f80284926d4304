#pragma once
// The registry's and the layouts' file access is the one every program uses (common/FileAccess.h).

#include "common/FileAccess.h"

namespace numbrel::registry {

using files::Descriptor;
using files::FileRead;
using files::FileWrite;
using files::FollowLinks;
using files::MaxFileSize;
using files::NotRegularReason;
using files::ReadRegularFile;
using files::TemporaryInfix;
using files::WriteFileAtomically;

}  // namespace numbrel::registry
