# Fills the data folder with what a first start needs. Never overwrites a
# user's database or settings.
file(MAKE_DIRECTORY "${DATA_DIR}")
if(NOT EXISTS "${DATA_DIR}/Morvalis.mde")
    execute_process(COMMAND "${TOOL}" create-db "${DATA_DIR}/Morvalis.mde" RESULT_VARIABLE rc)
    if(NOT rc EQUAL 0)
        message(FATAL_ERROR "Could not create ${DATA_DIR}/Morvalis.mde")
    endif()
endif()
# The report templates the program ships; existing ones (a user's edits) stay.
execute_process(COMMAND "${TOOL}" install-templates "${DATA_DIR}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "Could not write the report templates into ${DATA_DIR}")
endif()
