# Writes the inputs of an end-to-end host's application context into OUT:
#   OUT/shell.json    SHELL_JSON with the updater key of PUBKEY_FILE (base64 of the key
#                     file, as shell.json holds it) and the version VERSION
#   OUT/package.json  that version
#   OUT/page/         a one-script page (the hosts serve the test's page instead)
# Everything else (hosts, endpoints, windows, policy) is the shipped configuration.
#   cmake -DSHELL_JSON=… -DPUBKEY_FILE=… -DVERSION=… -DOUT=… -P host_context.cmake
file(READ "${SHELL_JSON}" shell)
get_filename_component(shell_dir "${SHELL_JSON}" DIRECTORY)
execute_process(COMMAND base64 -w0 "${PUBKEY_FILE}" OUTPUT_VARIABLE pubkey RESULT_VARIABLE failed)
if(failed OR pubkey STREQUAL "")
  message(FATAL_ERROR "cannot read the key ${PUBKEY_FILE}")
endif()
string(JSON icon GET "${shell}" windowIcon)
string(JSON shell SET "${shell}" windowIcon "\"${shell_dir}/${icon}\"")
string(JSON shell SET "${shell}" version "\"package.json\"")
string(JSON shell SET "${shell}" plugins updater pubkey "\"${pubkey}\"")
file(WRITE "${OUT}/shell.json" "${shell}\n")
file(WRITE "${OUT}/package.json" "{\"version\": \"${VERSION}\"}\n")
file(WRITE "${OUT}/page/index.html" "<!doctype html><script src=\"/app.js\"></script>\n")
file(WRITE "${OUT}/page/app.js" "\n")
