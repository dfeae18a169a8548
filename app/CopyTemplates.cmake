# Copies the template folder beside the program; a tree without templates copies nothing.
if(EXISTS "${SOURCE}")
    file(COPY "${SOURCE}/" DESTINATION "${DESTINATION}")
endif()
