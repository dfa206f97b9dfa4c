#include <string>

namespace project_files {

std::string gVsProjOptionsLaunch;

}  // namespace project_files
