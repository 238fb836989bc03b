# write_crlf_text(FILE TEXT): writes TEXT to FILE with every line feed
# turned into CR LF, as DOS and Windows tools read text. Included by the
# scripts that pack the DOS and the Windows archives.
function(write_crlf_text file text)
  string(REPLACE "\r\n" "\n" text "${text}")
  string(REPLACE "\n" "\r\n" text "${text}")
  file(WRITE "${file}" "${text}")
endfunction()
