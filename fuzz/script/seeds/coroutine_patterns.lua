local co = coroutine.wrap(function() while true do coroutine.yield(('%b()'):rep(100)) end end)
function Update() for i = 1, 1e6 do local p = co() ; ('(()'):rep(1000):find(p) end end
