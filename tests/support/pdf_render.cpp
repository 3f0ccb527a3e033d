/*
 * Turns the output of child processes into values a test can compare. Run collects what a program
 * prints, and the size, title and render functions parse that text, treating the empty string of a
 * failed run like any output they cannot read. A rendered page is then checked through At, on
 * which Near and Count build.
 */
#include "tests/support/pdf_render.h"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace pntest {
namespace {

// Runs a program (no shell) and returns its standard output; empty on failure.
std::string Run(std::vector<std::string> args) {
  int fds[2];
  if (pipe(fds) != 0) return {};
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(fds[1], 1);
    close(fds[0]);
    close(fds[1]);
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    // Reached only when execvp fails; _exit keeps the child from flushing stdio buffers copied
    // from the parent, and 127 makes Run return empty.
    _exit(127);
  }
  // While the parent holds a write end open, read never reports end of file and the loop below
  // would hang.
  close(fds[1]);
  std::string out;
  char buffer[65536];
  ssize_t n;
  while ((n = read(fds[0], buffer, sizeof buffer)) > 0) out.append(buffer, static_cast<size_t>(n));
  close(fds[0]);
  int status = 0;
  // Waiting comes after the reading, since a child blocked on a full pipe could never exit.
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? out : std::string();
}

}  // namespace

COLORREF PdfPage::At(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
  // Rows run from the top, three bytes a pixel: at width 100, pixel (2, 1) starts at byte 306.
  const size_t i = (static_cast<size_t>(y) * width + x) * 3;
  return RGB(rgb[i], rgb[i + 1], rgb[i + 2]);
}

bool PdfPage::Near(int x, int y, COLORREF color, int tolerance) const {
  const COLORREF c = At(x, y);
  if (c == CLR_INVALID) return false;
  for (int shift : {0, 8, 16})
    if (std::abs(static_cast<int>((c >> shift) & 0xFF) - static_cast<int>((color >> shift) & 0xFF)) > tolerance)
      return false;
  return true;
}

int PdfPage::Count(COLORREF color, int left, int top, int right, int bottom, int tolerance) const {
  int n = 0;
  for (int y = std::max(top, 0); y < std::min(bottom, height); ++y)
    for (int x = std::max(left, 0); x < std::min(right, width); ++x) n += Near(x, y, color, tolerance);
  return n;
}

bool PdfPageSizePoints(const std::string& pdf, double& width, double& height) {
  const std::string info = Run({"pdfinfo", pdf});
  const size_t at = info.find("Page size:");
  if (at == std::string::npos) return false;
  return std::sscanf(info.c_str() + at, "Page size: %lf x %lf", &width, &height) == 2;
}

std::string PdfTitle(const std::string& pdf) {
  const std::string info = Run({"pdfinfo", pdf});
  const size_t at = info.find("Title:");
  if (at == std::string::npos) return {};
  // A blank title makes start land on the newline, so start equals end and the result is empty.
  const size_t start = info.find_first_not_of(' ', at + 6), end = info.find('\n', at);
  return start == std::string::npos || start >= end ? std::string() : info.substr(start, end - start);
}

PdfPage RenderPdfPage(const std::string& pdf, int dpi) {
  PdfPage page;
  // Binary PPM (P6) on standard output.
  const std::string ppm = Run({"pdftoppm", "-f", "1", "-l", "1", "-r", std::to_string(dpi), pdf});
  std::istringstream in(ppm);
  std::string magic;
  int w = 0, h = 0, max = 0;
  if (!(in >> magic >> w >> h >> max) || magic != "P6" || max != 255 || w <= 0 || h <= 0) return page;
  // Skips exactly one separator byte; skipping all whitespace could swallow pixel bytes of the
  // same value.
  in.get();
  const size_t bytes = static_cast<size_t>(w) * h * 3;
  const size_t offset = static_cast<size_t>(in.tellg());
  if (ppm.size() < offset + bytes) return page;
  page.rgb.assign(ppm.begin() + static_cast<long>(offset), ppm.begin() + static_cast<long>(offset + bytes));
  page.width = w;
  page.height = h;
  return page;
}

}  // namespace pntest
