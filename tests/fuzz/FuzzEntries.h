#pragma once

#include <cstddef>
#include <cstdint>

namespace platdoc::fuzz {

// One input through a reader or the text substitution, on the offscreen platform. Every failure
// the system reports (a message, an exception with its text) is an ordinary outcome; only a
// fault crashes. Each returns 0.
//
// Template reader: the bytes are a template file; it is loaded, every query column gets three
// values, the components are built, the sheet is paginated and printed to a PDF file.
int TemplateReaderInput(const uint8_t* data, size_t size);
// Document-file reader: the bytes are a document file; it is opened, paginated and printed.
int DocumentReaderInput(const uint8_t* data, size_t size);
// Text substitution: the first line of the UTF-8 bytes is a label text rewritten against a
// query with an integer, a money, a string and a date column; the following lines are the
// values of those columns in turn ("-" ends a column), then a page and a row counter.
int TextSubstitutionInput(const uint8_t* data, size_t size);

using TFuzzEntry = int (*)(const uint8_t* data, size_t size);
// "template", "document" or "substitution"; null for another name.
TFuzzEntry EntryByName(const char* name);

}  // namespace platdoc::fuzz
