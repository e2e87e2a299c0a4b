// The benchmarks time code by its address in the image's ELF: the address of the first symbol
// whose (demangled) name starts with `prefix`, as arm-none-eabi-nm lists it; Thumb's bit 0 off.
#ifndef TAMBERLIN_HARNESS_BENCH_ELF_SYMBOL_H
#define TAMBERLIN_HARNESS_BENCH_ELF_SYMBOL_H

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace tmb::test {

inline uint32_t elfSymbol(const char* elf, const std::string& prefix) {
  const std::string command = std::string("arm-none-eabi-nm -C ") + elf;
  FILE* nm = popen(command.c_str(), "r");
  char line[512];
  uint32_t address = 0;
  while (nm && std::fgets(line, sizeof line, nm)) {
    const std::string text(line);
    const size_t name = text.find(' ', text.find(' ') + 1) + 1;
    if (text.compare(name, prefix.size(), prefix) == 0) {
      address = static_cast<uint32_t>(std::strtoul(line, nullptr, 16)) & ~1u;
      break;
    }
  }
  if (nm) pclose(nm);
  if (address == 0) {
    std::fprintf(stderr, "no symbol %s in %s\n", prefix.c_str(), elf);
    std::exit(1);
  }
  return address;
}

}  // namespace tmb::test

#endif
