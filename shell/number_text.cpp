/*
 * Turns single-precision numbers into short decimal text and back. NumberItem lays out the digits
 * itself from an exponent-form rendering, NumberText only adds the leading blank, and ParseNumber
 * checks the whole text against its own grammar before strtof converts it.
 */
#include "shell/number_text.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace tonelark {

namespace {

constexpr int kSignificantDigits = 7;

}  // namespace

std::string NumberItem(float value) {
  // Minus zero equals 0 and so loses its sign. Infinities and NaN must leave here: their rendering
  // has no 'e' to stop the digit loop below.
  if (value == 0 || !std::isfinite(value)) {
    return value == 0 ? "0" : (std::isnan(value) ? "NaN" : (value < 0 ? "-Inf" : "Inf"));
  }
  // Seven significant digits of the single-precision value, e.g. "8.006000e+02".
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.*e", kSignificantDigits - 1, static_cast<double>(std::fabs(value)));
  std::string digits;
  const char* p = buffer;
  for (; *p != 'e'; ++p) {
    if (*p != '.') {
      digits += *p;
    }
  }
  const int exponent = std::atoi(p + 1);  // value = d.ddddddd x 10^exponent
  while (digits.size() > 1 && digits.back() == '0') {
    digits.pop_back();
  }
  const int length = static_cast<int>(digits.size());
  std::string out = value < 0 ? "-" : "";
  // 800.6 has digits 8006 and exponent 2, so three digits stand before the point; 20 has digit 2
  // and exponent 1, so one zero is padded.
  if (exponent >= 0 && exponent < kSignificantDigits) {
    // Whole part, then the fraction if any digits remain.
    const int whole = exponent + 1;
    if (length <= whole) {
      out += digits + std::string(whole - length, '0');
    } else {
      out += digits.substr(0, whole) + "." + digits.substr(whole);
    }
  } else if (exponent < 0 && -exponent - 1 + length <= kSignificantDigits) {
    // Zeros after the point count towards the seven places: 0.05 gives ".05", but 0.01234567 would
    // need eight and becomes "1.234567E-02".
    out += "." + std::string(-exponent - 1, '0') + digits;
  } else {
    out += digits.substr(0, 1);
    if (length > 1) {
      out += "." + digits.substr(1);
    }
    char tail[16];
    std::snprintf(tail, sizeof tail, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    out += tail;
  }
  return out;
}

std::string NumberText(float value) {
  const std::string item = NumberItem(value);
  return item[0] == '-' ? item : " " + item;
}

std::optional<float> ParseNumber(std::string_view text) {
  std::size_t begin = 0;
  std::size_t end = text.size();
  while (begin < end && text[begin] == ' ') {
    ++begin;
  }
  while (end > begin && text[end - 1] == ' ') {
    --end;
  }
  if (begin == end) {
    return 0.0f;
  }
  std::string number(text.substr(begin, end - begin));
  std::size_t i = 0;
  auto digits = [&] {
    const std::size_t start = i;
    while (i < number.size() && std::isdigit(static_cast<unsigned char>(number[i]))) {
      ++i;
    }
    return i - start;
  };
  if (number[i] == '+' || number[i] == '-') {
    ++i;
  }
  std::size_t mantissa = digits();
  if (i < number.size() && number[i] == '.') {
    ++i;
    mantissa += digits();
  }
  // Digits on both sides of the point count together, so "5." and ".5" pass while "." and "-" do
  // not.
  if (mantissa == 0) {
    return std::nullopt;
  }
  if (i < number.size() && (number[i] == 'E' || number[i] == 'e' || number[i] == 'D' || number[i] == 'd')) {
    // strtof knows no D exponent, so the copy gets an 'e'.
    number[i] = 'e';
    ++i;
    if (i < number.size() && (number[i] == '+' || number[i] == '-')) {
      ++i;
    }
    if (digits() == 0) {
      return std::nullopt;
    }
  }
  // strtof alone would ignore trailing text and accept "inf" or hexadecimal.
  if (i != number.size()) {
    return std::nullopt;
  }
  const float value = std::strtof(number.c_str(), nullptr);
  // A number too large for a float, such as 1E+39, comes back as infinity.
  if (!std::isfinite(value)) {
    return std::nullopt;
  }
  return value;
}

}  // namespace tonelark
