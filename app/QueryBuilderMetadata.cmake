# Writes a header holding the query-builder metadata scripts as string literals, so that the
# schema upgrade can add them to a database made before them. Run with -DSQLITE=, -DPOSTGRES=,
# -DOUTPUT=; the header is replaced only when its text changes.
file(READ ${SQLITE} sqlite_script)
file(READ ${POSTGRES} postgres_script)
set(text "// Generated from sql/*/metadata.sql by QueryBuilderMetadata.cmake.\n#pragma once\n\n")
string(APPEND text "namespace platdoc {\n")
string(APPEND text "inline constexpr const char kQueryBuilderMetadataSqlite[] = R\"sql(${sqlite_script})sql\";\n")
string(APPEND text "inline constexpr const char kQueryBuilderMetadataPostgres[] = R\"sql(${postgres_script})sql\";\n")
string(APPEND text "}  // namespace platdoc\n")
file(WRITE ${OUTPUT}.tmp "${text}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
