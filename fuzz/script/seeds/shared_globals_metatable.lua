setmetatable(_G, {__index = function() error('x') end})
