// Runs a harness once over given files and directories (each directory's
// regular files in name order), the way libFuzzer runs a crash input, so
// that the seeds and past findings stay tests in builds without libFuzzer.
// A finding ends the process through abort(); a missing directory counts as
// an empty corpus, so a new harness may start without seeds.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace {

namespace fs = std::filesystem;

std::vector<fs::path> inputs_of(const fs::path& arg) {
  std::error_code ec;
  if (!fs::is_directory(arg, ec)) return fs::exists(arg, ec) ? std::vector<fs::path>{arg} : std::vector<fs::path>{};
  std::vector<fs::path> files;
  for (const fs::directory_entry& e : fs::directory_iterator(arg))
    if (e.is_regular_file()) files.push_back(e.path());
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace

int main(int argc, char** argv) {
  std::size_t n_run = 0;
  for (int a = 1; a < argc; ++a) {
    for (const fs::path& path : inputs_of(argv[a])) {
      std::ifstream in(path, std::ios::binary);
      if (!in) {
        std::fprintf(stderr, "cannot read %s\n", path.c_str());
        return 1;
      }
      const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
      // Printed before the run, so a finding's report follows the name of its input.
      std::fprintf(stderr, "input %s\n", path.c_str());
      LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
      ++n_run;
    }
  }
  std::printf("%zu inputs replayed without a finding\n", n_run);
  return 0;
}
