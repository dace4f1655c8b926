-- Sign-ins with the right password for one of TB_USERS accounts "load{n}@bench.test".
local users = tonumber(os.getenv("TB_USERS"))
local n = 0
function request()
  n = n + 1
  local body = string.format('{"email":"load%d@bench.test","password":"bench-password"}', n % users)
  return wrk.format("POST", "/v1/accounts/signin", {["Content-Type"] = "application/json"}, body)
end
