# Writes a header holding the query-builder part of the schema scripts (the lines between
# "-- BEGIN query-builder metadata" and "-- END query-builder metadata") as string literals, so
# that the schema upgrade can add it to a database made before it. Run with -DSQLITE=,
# -DPOSTGRES=, -DOUTPUT=; the header is replaced only when its text changes.
function(read_metadata_part file variable)
    file(READ ${file} script)
    set(begin_marker "-- BEGIN query-builder metadata\n")
    string(FIND "${script}" "${begin_marker}" begin)
    string(FIND "${script}" "-- END query-builder metadata" end)
    if(begin EQUAL -1 OR end EQUAL -1 OR end LESS begin)
        message(FATAL_ERROR "${file} has no query-builder metadata part between its markers")
    endif()
    string(LENGTH "${begin_marker}" marker_length)
    math(EXPR begin "${begin} + ${marker_length}")
    math(EXPR length "${end} - ${begin}")
    string(SUBSTRING "${script}" ${begin} ${length} part)
    set(${variable} "${part}" PARENT_SCOPE)
endfunction()

read_metadata_part(${SQLITE} sqlite_script)
read_metadata_part(${POSTGRES} postgres_script)
set(text "// Generated from the query-builder part of sql/*/schema.sql by QueryBuilderMetadata.cmake.\n#pragma once\n\n")
string(APPEND text "namespace platdoc {\n")
string(APPEND text "inline constexpr const char kQueryBuilderMetadataSqlite[] = R\"sql(${sqlite_script})sql\";\n")
string(APPEND text "inline constexpr const char kQueryBuilderMetadataPostgres[] = R\"sql(${postgres_script})sql\";\n")
string(APPEND text "}  // namespace platdoc\n")
file(WRITE ${OUTPUT}.tmp "${text}")
file(COPY_FILE ${OUTPUT}.tmp ${OUTPUT} ONLY_IF_DIFFERENT)
file(REMOVE ${OUTPUT}.tmp)
