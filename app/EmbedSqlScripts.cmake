# Writes a header holding SQL scripts as string literals. Run with -DNAMES= (the literals'
# names) and -DFILES= (the scripts, in the same order) as lists, and -DOUTPUT=; the header is
# replaced only when its text changes.
set(text "// Generated from sql/ by EmbedSqlScripts.cmake.\n#pragma once\n\nnamespace platdoc {\n")
foreach(name file IN ZIP_LISTS NAMES FILES)
    file(READ ${file} script)
    string(APPEND text "inline constexpr const char ${name}[] = R\"sql(${script})sql\";\n")
endforeach()
string(APPEND text "}  // namespace platdoc\n")
file(WRITE ${OUTPUT}.tmp "${text}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
